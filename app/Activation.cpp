#include "main.h"

void TfrmMain::FormActivate() {}
