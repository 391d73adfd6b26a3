#include "TermInfo.h"

void CheckDates(AppWindows&, CheckCaller) {}
