#pragma once
#include <functional>

// The default system beep that a control sounds when it refuses input. Tests replace it to count
// the beeps; an empty function restores the platform's beep. Main thread only.
using TBeepFunction = std::function<void()>;
void SetBeepFunction(TBeepFunction Function);
void SystemBeep();
