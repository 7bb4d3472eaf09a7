#include "run.h"

int main() { tallowick::run(); }
