/*
 * Runs the context factory on a separate thread and turns the outcome into either a context or an
 * error with exit code 101. A Job on the caller's stack carries the factory in and the result out;
 * it needs no lock, because the caller reads it only after the join.
 */
#include "app/context_thread.h"

#include "native/debug_text.h"

#include <cstdio>
#include <exception>
#include <pthread.h>

namespace tandry::shell {

namespace {

struct Job {
    const ContextFactory* makeContext;
    std::unique_ptr<ApplicationContext> context;
    bool failed = false;
};

// An exception leaving a thread's start routine would terminate the program, so it is caught here
// and becomes the failed flag, as does a null context.
void* buildContext(void* data) {
    auto* job = static_cast<Job*>(data);
    pthread_setname_np(pthread_self(), contextThreadName);
    try {
        job->context = (*job->makeContext)();
        job->failed = !job->context;
        if (job->failed)
            std::fprintf(stderr, "thread '%s' failed: no context was produced\n", contextThreadName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "thread '%s' failed: %s\n", contextThreadName, error.what());
        job->failed = true;
    } catch (...) {
        std::fprintf(stderr, "thread '%s' failed\n", contextThreadName);
        job->failed = true;
    }
    return nullptr;
}

} // namespace

std::variant<std::unique_ptr<ApplicationContext>, ContextThreadError>
createContextOnThread(const ContextFactory& makeContext) {
    Job job{&makeContext, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int status = pthread_attr_setstacksize(&attributes, contextThreadStackBytes);
    pthread_t thread{};
    // The pthread calls return their error number instead of setting errno; a refused stack size
    // skips the creation and shares its error path.
    if (status == 0)
        status = pthread_create(&thread, &attributes, &buildContext, &job);
    pthread_attr_destroy(&attributes);
    if (status != 0)
        return ContextThreadError{101, QStringLiteral("unable to create thread with 8MiB stack: ") +
                                           systemErrorText(status)};
    pthread_join(thread, nullptr);
    if (job.failed)
        return ContextThreadError{101,
                                  QStringLiteral("the generated application context failed during creation")};
    return std::move(job.context);
}

} // namespace tandry::shell
