// SPDX-License-Identifier: GPL-3.0-or-later
// The one boundary between the core's CP932 byte strings and Qt's QString.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace zecon::gui {

// CP932 -> QString for display; bytes that are not CP932 show as U+FFFD.
QString ToQt(const std::string& cp932);
QStringList ToQt(const std::vector<std::string>& cp932);

// What the user typed -> CP932. Characters CP932 cannot hold become "?".
std::string ToSjis(const QString& text);

// How many bytes the text takes in CP932.
int Cp932Length(const QString& text);

// True when every character of the text has a CP932 form.
bool FitsCp932(const QString& text);

}  // namespace zecon::gui
