add_dependencies(test_e2e corvalis-intro)
