// Screen and keyboard; filled in by the terminal work.
