// Placeholder until link retargeting exists.
