#include "main.h"

void TfrmMain::ZadEnable() {}
void TfrmMain::ZadDisable() {}
void TfrmMain::spMaxChange() {}
void TfrmMain::spMinChange() {}
