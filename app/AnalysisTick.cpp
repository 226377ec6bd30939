#include "main.h"

void TfrmMain::TimerRenderTimer() {}
