#pragma once
#include "shell/Core.h"
#include "ui/shell/Main.h"
