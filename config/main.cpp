// QUORV, the configuration program.
#include "config/program_start.h"

int main(int argc, char** argv) { return quorv::StartConfigProgram(argc, argv); }
