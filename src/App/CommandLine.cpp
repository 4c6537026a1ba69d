#include "App/CommandLine.h"
