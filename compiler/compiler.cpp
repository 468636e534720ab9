// Compiler engine; filled in by the compiler work.
