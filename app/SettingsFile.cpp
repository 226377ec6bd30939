#include "main.h"

void TfrmMain::ReadPar() {}
void TfrmMain::SavePar() {}
void TfrmMain::NewFile() {}
void TfrmMain::cmdSaveClick() {}
