#pragma once

#include <cstdio>
#include <string>

// Under systemd, standard output and standard error may be a stream into the journal; the
// service manager names it in JOURNAL_STREAM ("DEVICE:INODE"). Lines written there may start with
// a syslog priority, "<4>", which the journal keeps as the line's priority and strips.

// Priorities as syslog numbers them.
constexpr int kPriorityError = 3;
constexpr int kPriorityWarning = 4;
constexpr int kPriorityNotice = 5;
constexpr int kPriorityInfo = 6;

// Whether the stream is the one JOURNAL_STREAM names.
bool IsJournalStream(FILE* stream);

// Each line of `text` with "<priority>" in front when `prefixed`; `text` as it is otherwise.
std::string WithPriority(const std::string& text, int priority, bool prefixed);
