// The two programs build from one core; this value is all that differs.
#pragma once

enum class Edition { Floravia, Alt };

// Set once by the program's entry (tests may switch it).
extern Edition gEdition;
