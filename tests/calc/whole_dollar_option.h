// Sets the whole-dollar option for the life of a test and puts the previous
// setting back afterwards.
#pragma once

#include "shell/shell.h"

class WholeDollarOption {
public:
    explicit WholeDollarOption(char value) : saved_(settings.whole_dollars)
    {
        settings.whole_dollars = value;
    }
    ~WholeDollarOption() { settings.whole_dollars = saved_; }
    WholeDollarOption(const WholeDollarOption&) = delete;
    WholeDollarOption& operator=(const WholeDollarOption&) = delete;

private:
    char saved_;
};
