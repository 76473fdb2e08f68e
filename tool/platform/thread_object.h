#pragma once

// One T for each thread that asks, made on its first call and never destroyed. Not a thread_local object with a
// destructor: under MinGW such destructors can run at a thread's end after its thread storage is gone, which
// crashes the worker threads. The thread holds a plain pointer; the object stays listed for the process, so that
// leak checkers see it held after the thread ends.
void KeepForProcess(const void* object);

template <typename T>
T& ThreadObject() {
    thread_local T* object = nullptr;
    if (!object) {
        object = new T();
        KeepForProcess(object);
    }
    return *object;
}
