// quire-bind: binds a book to the reader, inspects and extracts bound books.
int main() { return 0; }
