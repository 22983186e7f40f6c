// Replaced by the Qt host's entry point.
int main() { return 0; }
