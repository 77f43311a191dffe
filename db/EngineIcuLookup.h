#pragma once

namespace db {

// The embedded engine (Firebird 3.0) looks for ICU the first time it converts text, which every attachment
// does, by trying library names: its favourite version 5.2, then every version from 4.19 down to 4.0, 5.19
// to 5.0 and so on, each as "libicuuc.so.N", ".M_N" and ".MN", until one loads. The list is compiled in;
// no setting of firebird.conf or fbintl.conf, no parameter of the attachment and no environment variable
// shortens it. On Debian 12 it reaches the installed ICU 72 (as "7.2") after some 230 names tried twice,
// and every miss is a full search of the loader's paths and a map and unmap of its cache: two thirds of
// the time a short-lived process such as tutelio-genera needs to open a database, spent in the kernel.
//
// This process answers at once, with a failure, the guesses that name no installed library: every
// dlopen() goes through here (the executable defines dlopen, which the engine's calls bind to), and a bare
// "libicuuc.so.*" or "libicui18n.so.*" name that is not a file beside the ICU this process already runs
// with (QtCore's) fails without a search. The engine therefore ends with the same ICU as before, after the
// same guesses. Anything else, and everything when the installed ICU cannot be told (none loaded, or
// LD_LIBRARY_PATH set, which might hold another one), goes to the system's dlopen unchanged.
//
// Pitfall: the system's dlopen searches a bare name with the RUNPATH of its caller, which is now this
// executable for every library of the process. No executable of ours and no library it loads has a
// RUNPATH today; an install that adds one to an executable adds that folder to every library's search.
class EngineIcuLookup
{
public:
    // Whether `name` is a guess of the engine that names no installed library (see above).
    static bool isVainGuess(const char* name);
    // The guesses answered without a search since the process started.
    static int vainGuesses();
    // Takes stock of the installed ICU; the engine setup calls it before the engine starts. Idempotent.
    static void prepare();
};

} // namespace db
