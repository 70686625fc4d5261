# Install rules and the .deb package (being written).
