#include "main.h"

void TfrmMain::UsChange() {}
void TfrmMain::ParamChange() {}
void TfrmMain::rgTipCompClick() {}
