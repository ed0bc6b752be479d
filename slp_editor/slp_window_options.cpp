#include "slp_editor/slp_window_options.h"

TSLPWindowOptions* SLPWindowOptions = nullptr;

TSLPWindowOptions::TSLPWindowOptions() = default;
TSLPWindowOptions::~TSLPWindowOptions() = default;

void CreateSLPWindowOptions()
{
    if (!SLPWindowOptions)
        SLPWindowOptions = new TSLPWindowOptions();
}

void FreeSLPWindowOptions()
{
    delete SLPWindowOptions;
    SLPWindowOptions = nullptr;
}
