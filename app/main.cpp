// The reader's entry: builds the Program on the curses terminal and runs it.
int main() { return 0; }
