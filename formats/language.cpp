#include "formats/language.h"

QString GetLangText(int, const QString& builtIn) { return builtIn; }

void InitLanguage(const QString&) {}
void FreeLanguage() {}
