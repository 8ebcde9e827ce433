#include "app/program.h"

#include "menu/tfrmmain.h"

// The menu window once it has been created; it is never cleared while the program runs.
TfrmMain *frmMain = nullptr;

int main(int argc, char **argv)
{
    return runProgram(argc, argv, [] { return frmMain = new TfrmMain; });
}
