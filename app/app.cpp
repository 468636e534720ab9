// IDE body; filled in by the start-up work.
