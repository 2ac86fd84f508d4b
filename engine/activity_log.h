#pragma once

// The activity log: the line the window's log pane and pixtrel-batch show for each pair outcome.

#include <ctime>
#include <string>

#include "engine/run_report.h"

namespace pixtrel::engine {

// The locale's short date, a blank and the time with seconds; the time is left out at exactly
// midnight. Uses the C library's current LC_TIME locale.
std::string FormatLogStamp(const std::tm& local_time);

// The words for an outcome: the path written, or what went wrong ("Cannot read photo '<path>':
// <reason>", "Cannot resize '<path>': <reason>", " Save path '<dir>' is not valid!",
// "Unsupport File Format: <ext>", "Cannot write '<path>': <reason>").
std::string LogText(const PairOutcome& outcome);

// "[<stamp>]:<text>", stamped with the outcome's time in the local time zone. Thread safe.
std::string LogLine(const PairOutcome& outcome);

}  // namespace pixtrel::engine
