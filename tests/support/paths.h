// Where the build put things.
#pragma once

inline const char* TestResourceDir() { return FLORAVIA_RES_DIR; }
inline const char* TestSourceDir() { return FLORAVIA_SOURCE_DIR; }
