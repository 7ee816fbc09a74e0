// Process entry of the desktop program; everything happens in orvanta::app::run.
#include "app/run.hpp"

int main() { return orvanta::app::run(); }
