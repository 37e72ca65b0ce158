// The settings and the run state: the one place that holds them, so a test
// can start from a clean state.
#include "settings/settings.h"

ShellState shell;
Settings settings;

void reset_shell_state() { shell = ShellState{}; }
