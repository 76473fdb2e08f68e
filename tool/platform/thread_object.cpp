#include "thread_object.h"

#include <mutex>
#include <vector>

void KeepForProcess(const void* object) {
    static std::mutex mutex;
    static std::vector<const void*>* const kept = new std::vector<const void*>();
    const std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(object);
}
