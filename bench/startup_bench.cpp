// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of the main window beside a bare QWidget on the same machine:
// from the process being started (the same binary and libraries on both
// sides, so the same loading and QApplication construction) to the window's
// first paint. Each sample is a fresh process (this program run again with
// --child=...), so neither side profits from the other's warm caches.
//
//   QT_QPA_PLATFORM=offscreen startup_bench [--rounds N]
//
// For profiling one start alone: STARTUP_EXIT=1 startup_bench --child=main
// (or label, bare; same-shape with STARTUP_SHAPE naming a file that
// --child=shape wrote) ends the child right after its first paint, before the
// late pages are built and before anything is torn down.
//
// Prints the median of each side and the window's ratios to the window with
// one Japanese label (what any Japanese window costs: the font database and a
// face) and to a window of its own shape built from stock Qt widgets in the
// plainest way (the same menus, tabs, groups, controls, pictures, texts, fonts
// and places, Fusion): the aims are within 1.15 of the label and 1.0 of the
// shape. The shape is read off the program's window before the runs (--child=shape
// prints it), so it follows the window as the window changes.
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fonts.h"
#include "MainWindow.h"
#include "PictureButton.h"
#include "QtJapanese.h"
#include "QtPlatform.h"
#include "WindowStyle.h"
#include "form/shell/TZeControll.h"
#include "core/settings/ProfileFile.h"

// The program's pictures, from the view's static library.
static void InitPictureResources() { Q_INIT_RESOURCE(zecon); }

namespace {

using Clock = std::chrono::steady_clock;

// Ends the event loop right after the watched widget's first paint has run.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued, so it runs once the paint itself has finished.
      QTimer::singleShot(0, this, [this] {
        const Clock::time_point now = Clock::now();
        // The steady clock is the system's monotonic clock, the same in the parent.
        std::printf("%lld %.3f\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               now.time_since_epoch()).count()),
                    std::chrono::duration<double, std::milli>(now - start_).count());
        std::fflush(stdout);
        if (std::getenv("STARTUP_EXIT")) _exit(0);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  Clock::time_point start_;
  bool seen_ = false;
};

// The shape of a window, one widget a line, tab-separated:
//   kind  parent  x y w h  hidden  font  text
// where parent is the line number of the parent (-1: the window), font is
// "families,pixels,points" when the widget sets one of its own (else empty)
// and text holds a combo box's items or a notebook's tabs joined by \x1f
// (a picture button's text is its picture's name). Kinds: window, menu,
// item, separator, widget, tabs, page, group, button, picture, combo,
// label, progress.
class ShapeWriter {
 public:
  QByteArray lines;

  void window(QMainWindow& window) {
    QWidget* client = window.centralWidget();
    add("window", -1, QRect(QPoint(), client->size()), false, QString(), window.windowTitle());
    for (QAction* menuAction : window.menuBar()->actions()) {
      const int menu = add("menu", 0, QRect(), false, QString(), menuAction->text());
      if (!menuAction->menu()) continue;
      for (QAction* item : menuAction->menu()->actions())
        add(item->isSeparator() ? "separator" : "item", menu, QRect(), false, QString(), item->text());
    }
    widget(client, 0);
  }

 private:
  int count_ = 0;

  static QString fontOf(const QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetFont)) return QString();
    const QFont& font = widget->font();
    return font.families().join(QLatin1Char(';')) + QStringLiteral(",%1,%2").arg(font.pixelSize()).arg(font.pointSize());
  }

  int add(const char* kind, int parent, const QRect& place, bool hidden, const QString& font, const QString& text) {
    lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                 .arg(QLatin1String(kind))
                 .arg(parent)
                 .arg(place.x())
                 .arg(place.y())
                 .arg(place.width())
                 .arg(place.height())
                 .arg(hidden ? 1 : 0)
                 .arg(font, text)
                 .toUtf8();
    return count_++;
  }

  void widget(QWidget* widget, int parent, const char* kind = "widget") {
    const int self = add(kind, parent, widget->geometry(), widget->isHidden(), fontOf(widget), QString());
    children(widget, self);
  }

  void children(QWidget* container, int self) {
    for (QObject* object : container->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child) continue;
      const QRect place = child->geometry();
      const bool hidden = child->isHidden();
      if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
        const int notebook = add("tabs", self, place, hidden, fontOf(tabs->tabBar()), texts.join(QChar(0x1f)));
        for (int i = 0; i < tabs->count(); ++i) widget(tabs->widget(i), notebook, "page");
      } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
        children(group, add("group", self, place, hidden, fontOf(group), group->title()));
      } else if (qobject_cast<zecon::gui::PictureButton*>(child)) {
        add("picture", self, place, hidden, fontOf(child), child->objectName());
      } else if (auto* button = qobject_cast<QPushButton*>(child)) {
        add("button", self, place, hidden, fontOf(button), button->text());
      } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        add("combo", self, place, hidden, fontOf(combo), items.join(QChar(0x1f)));
      } else if (auto* label = qobject_cast<QLabel*>(child)) {
        // The feedback area stands inside the status line.
        children(label, add("label", self, place, hidden, fontOf(label), label->text()));
      } else if (qobject_cast<QProgressBar*>(child)) {
        add("progress", self, place, hidden, fontOf(child), QString());
      } else {
        widget(child, self);
      }
    }
  }
};

QFont ShapeFont(const QString& description) {
  const QStringList parts = description.split(QLatin1Char(','));
  QFont font;
  if (parts.size() != 3) return font;
  font.setFamilies(parts[0].split(QLatin1Char(';')));
  if (parts[1].toInt() > 0) font.setPixelSize(parts[1].toInt());
  if (parts[2].toInt() > 0) font.setPointSize(parts[2].toInt());
  return font;
}

// The window of that shape, from stock widgets and Qt's own SVG icons.
std::unique_ptr<QMainWindow> BuildShape(const QByteArray& lines) {
  InitPictureResources();
  auto window = std::make_unique<QMainWindow>();
  std::vector<QWidget*> widgets;  // by line; nullptr for the lines that are no widget
  std::vector<QMenu*> menus;
  for (const QByteArray& line : lines.split('\n')) {
    const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
    if (f.size() != 9) continue;
    const QString& kind = f[0];
    const int parentLine = f[1].toInt();
    const QRect place(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    const QString& text = f[8];
    QWidget* parent = parentLine >= 0 && parentLine < static_cast<int>(widgets.size()) ? widgets[parentLine] : nullptr;
    QMenu* parentMenu = parentLine >= 0 && parentLine < static_cast<int>(menus.size()) ? menus[parentLine] : nullptr;
    QWidget* made = nullptr;
    QMenu* menu = nullptr;
    if (kind == QLatin1String("window")) {
      window->setWindowTitle(text);
      window->setWindowIcon(QIcon(QStringLiteral(":/pictures/zecon.svg")));
      made = window.get();
    } else if (kind == QLatin1String("menu")) {
      menu = window->menuBar()->addMenu(text);
    } else if (kind == QLatin1String("item") && parentMenu) {
      parentMenu->addAction(text);
    } else if (kind == QLatin1String("separator") && parentMenu) {
      parentMenu->addSeparator();
    } else if (kind == QLatin1String("widget") && parent == window.get()) {
      made = new QWidget;
      made->setFixedSize(place.size());
      window->setCentralWidget(made);
    } else if (kind == QLatin1String("page")) {
      if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        made = new QWidget;
        tabs->addTab(made, QString());
      }
    } else if (!parent) {
    } else if (kind == QLatin1String("tabs")) {
      auto* tabs = new QTabWidget(parent);
      if (!f[7].isEmpty()) tabs->tabBar()->setFont(ShapeFont(f[7]));
      made = tabs;
    } else if (kind == QLatin1String("group")) {
      made = new QGroupBox(text, parent);
    } else if (kind == QLatin1String("picture")) {
      auto* button = new QPushButton(parent);
      button->setIcon(QIcon(QStringLiteral(":/pictures/%1.svg").arg(text)));
      button->setIconSize(QSize(24, 16));
      made = button;
    } else if (kind == QLatin1String("button")) {
      made = new QPushButton(text, parent);
    } else if (kind == QLatin1String("combo")) {
      auto* combo = new QComboBox(parent);
      combo->addItems(text.split(QChar(0x1f)));
      made = combo;
    } else if (kind == QLatin1String("label")) {
      made = new QLabel(text, parent);
    } else if (kind == QLatin1String("progress")) {
      made = new QProgressBar(parent);
    } else {
      made = new QWidget(parent);
    }
    if (made && made != window.get()) {
      if (!f[7].isEmpty() && !qobject_cast<QTabWidget*>(made)) made->setFont(ShapeFont(f[7]));
      if (kind != QLatin1String("page") && made != window->centralWidget()) made->setGeometry(place);
      if (f[6] == QLatin1String("1")) made->hide();
    }
    widgets.push_back(made);
    menus.push_back(menu);
  }
  // The tab texts once the pages are there.
  for (QWidget* widget : widgets) {
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (const QByteArray& line : lines.split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (f.size() == 9 && f[0] == QLatin1String("tabs")) {
          const QStringList texts = f[8].split(QChar(0x1f));
          for (int i = 0; i < tabs->count() && i < texts.size(); ++i) tabs->setTabText(i, texts[i]);
        }
      }
    }
  }
  return window;
}

// The program's own window as main() builds it: Qt's Japanese texts, style,
// settings (none yet), form, window, GetParam; shown, or its shape printed.
int RunMain(FirstPaint& watcher, QApplication& app, bool printShape) {
  zecon::gui::InstallQtJapanese(app);
  zecon::gui::InstallWindowStyle();
  // The settings file where the program looks for it: the parent points
  // $XDG_CONFIG_HOME at a fresh folder, so there is none yet.
  zecon::ProfileFile profile(zecon::DefaultProfilePath());
  zecon::gui::QtPlatform platform([](const std::string&) { return std::string(); });
  zecon::TZeControll form(platform, profile);
  zecon::gui::MainWindow window(form, nullptr, zecon::gui::PageBuild::kLater);
  platform.setWindow(&window);
  window.link().Forward([&form] { form.GetParam(); });
  if (printShape) {
    ShapeWriter shape;
    shape.window(window);
    std::fwrite(shape.lines.constData(), 1, static_cast<std::size_t>(shape.lines.size()), stdout);
    return 0;
  }
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}

int RunChild(const std::string& what, int argc, char** argv) {
  QApplication app(argc, argv);
  const Clock::time_point start = Clock::now();
  FirstPaint watcher(start);
  if (what == "bare") {
    QWidget widget;
    widget.resize(497, 356);
    widget.installEventFilter(&watcher);
    widget.show();
    return QApplication::exec();
  }
  if (what == "label") {
    // The least a window with Japanese text costs: the font database and one face.
    QLabel label(QStringLiteral("ZEKU-17学習リモコンコントローラー"));
    label.setFont(zecon::gui::ToQFont({"System", 0, 16}));
    label.resize(497, 356);
    label.installEventFilter(&watcher);
    label.show();
    return QApplication::exec();
  }
  if (what == "same-shape") {
    // Stock Qt as it comes: Fusion, no proxy style, no Japanese Qt texts.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFile file(QString::fromLocal8Bit(qgetenv("STARTUP_SHAPE")));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const std::unique_ptr<QMainWindow> window = BuildShape(file.readAll());
    window->installEventFilter(&watcher);
    window->show();
    return QApplication::exec();
  }
  return RunMain(watcher, app, what == "shape");
}

extern "C" char** environ;

struct Sample {
  double fromSpawn = -1;         // ms from starting the process to the first paint
  double fromApplication = -1;   // ms from QApplication constructed to the first paint
};

Sample RunSample(const char* self, const char* what) {
  Sample sample;
  int out[2];
  if (pipe(out) != 0) return sample;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string option = std::string("--child=") + what;
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(option.c_str()), nullptr};
  const Clock::time_point spawned = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return sample;
  }
  std::FILE* in = fdopen(out[0], "r");
  long long paintedNs = 0;
  double fromApplication = -1;
  if (in && std::fscanf(in, "%lld %lf", &paintedNs, &fromApplication) == 2) {
    const auto painted = Clock::time_point(std::chrono::nanoseconds(paintedNs));
    sample.fromSpawn = std::chrono::duration<double, std::milli>(painted - spawned).count();
    sample.fromApplication = fromApplication;
  }
  if (in) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return sample;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--child=", 8) == 0) return RunChild(argv[i] + 8, argc, argv);

  int rounds = 15;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

  // Neither side may find a real display or settings of the user's.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';

  // The window's shape, once, for the same-shape side.
  {
    const QString shapePath = home.filePath(QStringLiteral("shape.txt"));
    const std::string command = std::string("'") + self + "' --child=shape > '" + shapePath.toStdString() + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "startup_bench: the window's shape could not be read\n");
      return 1;
    }
    setenv("STARTUP_SHAPE", shapePath.toLocal8Bit().constData(), 1);
  }

  struct Side {
    const char* child;
    const char* title;
    std::vector<double> fromSpawn, fromApplication;
  };
  Side sides[] = {{"bare", "bare QWidget shown", {}, {}},
                  {"label", "Japanese QLabel shown", {}, {}},
                  {"same-shape", "same-shape window shown", {}, {}},
                  {"main", "ZeCon window shown", {}, {}}};
  // Interleaved, so that a noisy moment of the machine hits every side alike.
  for (int i = 0; i < rounds; ++i) {
    for (Side& side : sides) {
      const Sample sample = RunSample(self, side.child);
      if (sample.fromSpawn < 0) {
        std::fprintf(stderr, "startup_bench: a %s sample failed\n", side.child);
        return 1;
      }
      side.fromSpawn.push_back(sample.fromSpawn);
      side.fromApplication.push_back(sample.fromApplication);
    }
  }
  std::printf("medians of %d runs          from process start   from QApplication\n", rounds);
  for (const Side& side : sides)
    std::printf("%-24s %10.2f ms        %10.2f ms\n", side.title, Median(side.fromSpawn),
                Median(side.fromApplication));
  const double bare = Median(sides[0].fromSpawn), label = Median(sides[1].fromSpawn),
               shape = Median(sides[2].fromSpawn), window = Median(sides[3].fromSpawn);
  std::printf("ratio to the bare QWidget:        %6.2f\n", bare > 0 ? window / bare : 0.0);
  std::printf("ratio to the Japanese QLabel:     %6.2f   (aim: within 1.15)\n", label > 0 ? window / label : 0.0);
  std::printf("ratio to the same-shape window:   %6.2f   (aim: within 1.00)\n", shape > 0 ? window / shape : 0.0);
  return 0;
}
