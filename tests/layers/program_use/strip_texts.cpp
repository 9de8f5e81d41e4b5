// A piece of a shared library that reaches into a program's own code.
#include "shell/program_texts.h"
