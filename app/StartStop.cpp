#include "main.h"

void TfrmMain::FormCreate() {}
void TfrmMain::FormClose() {}
void TfrmMain::cmdExitClick() {}
void TfrmMain::ShowBassError(const QString&) {}
