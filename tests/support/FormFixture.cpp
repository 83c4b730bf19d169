// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormFixture.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace zecon::test {

// Gives each test a folder of its own and a form whose timer is stepped by hand.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("zecon-test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++));
    std::error_code ec;
    // Also returns false when the name exists, so the next number is tried.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // A folder left read-only could not be emptied.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

FormTest::FormTest() : profile(dir.File("ZeCon.ini")) {
  form = std::make_unique<TZeControll>(platform, profile);
}

void FormTest::Tick(int n) {
  for (int i = 0; i < n; ++i) {
    // A tick may stop the timer, so this is checked each round.
    if (!form->Timer.Enabled()) return;
    form->Dispatch([&] { form->TimerInt(); });
  }
}

std::string FormTest::Finish() {
  // The limit of 60 ends a session that never stops its timer.
  for (int i = 0; i < 60 && form->Timer.Enabled(); ++i) {
    platform.port.Arrive("A");
    Tick();
  }
  return platform.port.TakeWritten();
}

}  // namespace zecon::test
