#pragma once
// The real environment of archive backing stores: the suite's data folder
// and the machine's free physical memory.

#include "formats/drs_store.h"

// What the DRS Editor hands to its archive. The memory probe is asked each
// time a store is created, so the test seam of GetAvailPhysMem applies.
TStoreEnvironment SystemStoreEnvironment();
