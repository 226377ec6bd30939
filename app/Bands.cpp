#include "main.h"

void TfrmMain::FreqChange() {}
void TfrmMain::PolosaRmin() {}
void TfrmMain::PolosaRmax() {}
void TfrmMain::PolosaGmin() {}
void TfrmMain::PolosaGmax() {}
void TfrmMain::PolosaYmin() {}
void TfrmMain::PolosaYmax() {}
void TfrmMain::PolosaBmin() {}
void TfrmMain::PolosaBmax() {}
