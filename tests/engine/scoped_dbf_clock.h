// Sets the date the dBase writer takes as today, for as long as it lives.
#pragma once

#include "vector/dbf.h"

class ScopedDbfClock {
public:
    explicit ScopedDbfClock(engine::DbfClock clock) : previous_(engine::set_dbf_clock(clock)) {}
    ~ScopedDbfClock() { engine::set_dbf_clock(previous_); }
    ScopedDbfClock(const ScopedDbfClock &) = delete;
    ScopedDbfClock &operator=(const ScopedDbfClock &) = delete;

private:
    engine::DbfClock previous_;
};
