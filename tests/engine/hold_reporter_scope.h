// The process's hold wait reporter (file_safety/file_hold.h) for as long as an
// object lives; a reporter without parts after it.
#pragma once

#include "file_safety/file_hold.h"

class HoldReporterScope {
public:
    explicit HoldReporterScope(const engine::HoldWaitReporter &reporter) { engine::set_hold_wait_reporter(reporter); }
    ~HoldReporterScope() { engine::set_hold_wait_reporter({}); }
    HoldReporterScope(const HoldReporterScope &) = delete;
    HoldReporterScope &operator=(const HoldReporterScope &) = delete;
};
