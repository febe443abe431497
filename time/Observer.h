// Observer lives with Subject: each side manipulates the other's links.
#pragma once

#include "time/Subject.h"
