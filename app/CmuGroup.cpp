#include "main.h"

void TfrmMain::TrackCMUEnable() {}
void TfrmMain::TrackCMUDisable() {}
