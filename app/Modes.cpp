#include "main.h"

void TfrmMain::cmdAvtClick() {}
void TfrmMain::cmdRucClick() {}
void TfrmMain::cmdCmuClick() {}
void TfrmMain::cmdTimeClick() {}
void TfrmMain::cmdOffClick() {}
