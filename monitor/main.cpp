// QUORVMON, the tray monitor.
#include "monitor/monitor_start.h"

int main(int argc, char** argv) { return quorv::StartMonitorProgram(argc, argv); }
