// A module for the tests to read resources from; it is loaded as data and never run.
int main() {
    return 0;
}
