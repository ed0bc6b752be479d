/*
 * Pairs the data folder, looked up now, with a memory probe run later.
 */
#include "platform/store_environment.h"

#include "platform/data_folder.h"
#include "platform/memory_status.h"

TStoreEnvironment SystemStoreEnvironment()
{
    return TStoreEnvironment{GetDataFolder(), [] { return GetAvailPhysMem(false); }};
}
