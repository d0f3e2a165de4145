// run_options.cpp: the run's options (build_options), filled by the drive
// selection dialog before a run and read by the run.
#include "run/run_options.h"

BuildOptions build_options;
