// main6: makes the lifetime of objects on the free store visible.
//
// Every Person says when it is built and when it is destroyed, so the output
// of each scenario shows which allocation and release forms ran, and in what
// order. Each line ends with endl rather than '\n': the flush puts the line
// on the console the moment it happens, before anything else can write there.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

using namespace std;

// Nothing copies or moves a Person, so it declares no copy or move of its own.
class Person { // NOLINT(cppcoreguidelines-special-member-functions)
public:
    Person() { cout << "Person" << endl; }

    // Delegates so that every construction is traced: the output never shows
    // a destruction without the construction that goes with it.
    explicit Person(int /*unused*/) : Person() {}

    ~Person() { cout << "delete Person" << endl; }
};

void test01()
{
    Person* person = new Person; // NOLINT(modernize-use-auto): what new returns, spelt out
    delete person;

    // Both lines are already flushed, so the prompt of the command
    // interpreter's pause comes after them. Its result does not matter here:
    // the pause only keeps a console window open. Nor may it change errno,
    // which tells why a line could not be written.
    const int written = errno;
    static_cast<void>(system("pause")); // NOLINT(cert-env33-c): the pause is the point
    errno = written;
}

void test03()
{
    void* p = new Person; // NOLINT(readability-identifier-length): just an address

    // operator delete only hands the storage back to the free store; it never
    // runs a destructor, so this Person is built but never destroyed. Writing
    // `delete p` instead would be undefined behaviour: through a void* the
    // compiler cannot know which destructor to call, or the object's size.
    operator delete(p);
}

void test04()
{
    // The array form gives the same Person* as a single new: the type cannot
    // tell which delete is right, only the pairing can.
    // NOLINTNEXTLINE(modernize-use-auto,readability-magic-numbers,cppcoreguidelines-avoid-magic-numbers)
    Person* pArray = new Person[10];

    // Only delete[] finds out how many elements the block holds, destroys
    // them from the last to the first and returns the block in one piece.
    // Plain delete on this pointer would be undefined behaviour.
    delete[] pArray;
}

int write_error(int error)
{
    cerr << "main6: write error: " << strerror(error) << endl;
    return EXIT_FAILURE;
}

// Every line was flushed as it was written, so a write that failed (a full
// disk, a closed or broken output) shows here, not after main. A stream
// that has failed writes nothing more, so errno still holds the reason.
int exit_status() { return cout.fail() ? write_error(errno) : 0; }

// On NFS or under a disk quota a write can succeed and only the close of
// the file fail, so the program's output is not known to have arrived until
// standard output is closed. Once it is, nothing may use that FILE again,
// yet the runtime flushes every standard stream as the program ends: cout
// and wcout both write to it (and wcerr, through wcout, which it is tied
// to). Without a buffer, they have nowhere to flush.
int close_output()
{
    const int closed = fclose(stdout);
    const int error = errno;
    cout.rdbuf(nullptr);
    wcout.rdbuf(nullptr);
    return closed == 0 ? 0 : write_error(error);
}

// A free store with nothing left to give is a failure like any other, said
// in one line, rather than an abort that dumps core. It is said here, where
// new finds no memory, and not by catching bad_alloc: where memory is short
// from the start, even that exception could not be made. Every line already
// written was flushed, so it stays written, and the process ends at once.
// Neither the line nor the end may want memory: a stream's use, and so the
// streams' own flush at exit, can (on Windows, for the run-time's
// thread-local storage), C's unbuffered stderr and _Exit cannot. Should
// even this line fail, there is nothing left to say it with.
[[noreturn]] void out_of_memory()
{
    (void)fputs("main6: memory exhausted\n", stderr);
    _Exit(EXIT_FAILURE);
}

int run(void (*scenario)())
{
    set_new_handler(out_of_memory);
    scenario();
    return exit_status();
}

int main1() { return run(test01); }

// Only the program's own end closes its output; main1 may be called again.
int main()
{
    const int status = run(test04);
    return status == 0 ? close_output() : status;
}
