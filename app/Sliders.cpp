#include "main.h"

void TfrmMain::TrackEnable() {}
void TfrmMain::TrackDisable() {}
void TfrmMain::TrackTEnable() {}
void TfrmMain::TrackTDisable() {}
void TfrmMain::tbColorChange() {}
