#pragma once
// While an object lives, the calling thread reads and writes numbers in the
// "C" locale: a window toolkit may set the process locale from the
// environment, and a German one would read "54.1" as 54 and write
// "0,0000Km".
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* m_previous = nullptr; // the thread's locale before, where the system has one per thread
};
