// Process-wide singletons with an explicit destruction order.
//
// A content class declares its longevity next to it:
//     inline unsigned int GetLongevity(MyContent*) { return 90; }
// At exit the contents die in increasing order of longevity. Asking for a content after it
// died throws std::logic_error("Dead Reference Detected") once; the next request makes a
// fresh instance. Single-threaded: every singleton is first requested on the main thread.
#pragma once

#include <loki/Singleton.h>

template <class T>
using Singleton = Loki::SingletonHolder<T, Loki::CreateUsingNew, Loki::SingletonWithLongevity,
                                        Loki::SingleThreaded>;
