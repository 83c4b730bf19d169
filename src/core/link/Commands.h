// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's command texts and the session scripts that carry them.
#pragma once

#include <string_view>

namespace zecon::command {

// Handshake: the PC sends "Q", the unit answers "A" when it is ready.
inline constexpr char kReady = 'Q';
inline constexpr char kAnswer = 'A';

inline constexpr std::string_view kInformation = "I";
inline constexpr std::string_view kLearn = "L99";
inline constexpr std::string_view kReadLearned = "D199";
inline constexpr std::string_view kTimerClear = "##999999#";
// Upload of a signal text into memory NN: "U" NN signal; to memory 99 and send it:
inline constexpr std::string_view kUploadPrefix = "U";
inline constexpr std::string_view kSendPrefix = "U99";
inline constexpr std::string_view kSendSuffix = "99#";
// Date "**YYYYMMDD*", clock "**HHMMSS*".
inline constexpr std::string_view kClockPrefix = "**";
inline constexpr std::string_view kClockSuffix = "*";
inline constexpr std::string_view kAdjustPlus = "E4";
inline constexpr std::string_view kAdjustMinus = "E5";
inline constexpr std::string_view kPassword = "P";
inline constexpr std::string_view kAnswerTime = "E0";
inline constexpr std::string_view kSendWait = "E2";
inline constexpr std::string_view kRatio = "E3";

}  // namespace zecon::command

namespace zecon::script {

inline constexpr std::string_view kSendCode = "QCQ";
inline constexpr std::string_view kSendData = "QDQ";
inline constexpr std::string_view kLearn = "QCW";
inline constexpr std::string_view kReceive = "QCR";
inline constexpr std::string_view kInformation = "QCIQE";
inline constexpr std::string_view kTransfer = "QDQE";
inline constexpr std::string_view kParameter = "QCWE";
inline constexpr std::string_view kTimerClear = "QCQE";
inline constexpr std::string_view kTimerText = "QTQE";

}  // namespace zecon::script
