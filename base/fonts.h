#pragma once

namespace fonts {

// Makes the substitutes for "MS Sans Serif", "Tahoma" and "Arial" available to the program:
// the Wine fonts when they are installed, and Liberation Sans as Arial's metric twin.
void install();

} // namespace fonts
